#pragma once
// The application a benchmark program needs, made once on first use, under the program's own name.
#include <QApplication>
#include <QCoreApplication>

#include <cerrno>

namespace kv::bench {

namespace detail {
// What the application is made with: the program's name alone. It outlives the application.
inline int& argc() {
    static int n = 1;
    return n;
}
inline char** argv() {
    static char* v[] = {program_invocation_short_name, nullptr};
    return v;
}
} // namespace detail

// For widgets: on the offscreen platform unless one is named.
inline void ensureApplication() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(detail::argc(), detail::argv());
    }();
    (void)app;
}

// Without widgets.
inline void ensureCoreApplication() {
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(detail::argc(), detail::argv());
    (void)app;
}

} // namespace kv::bench
