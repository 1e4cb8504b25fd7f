/*
 * Restores a window's frame from the defaults and writes it back as the window moves. The
 * constructor does the restoring in a fixed order: centre, apply the stored frame if parse() and
 * restorable() accept it, then start listening. From then on eventFilter() stores each change in
 * the form parse() reads.
 */
#include "shell/WindowFrameAutosave.h"

#include "platform/DefaultsStore.h"
#include "platform/ScreenInfo.h"

#include <QEvent>
#include <QStringList>
#include <QWidget>

namespace kv {

WindowFrameAutosave::WindowFrameAutosave(QWidget& window, DefaultsStore& defaults, QString name, Screens* screens)
    : QObject(&window), window_(window), defaults_(defaults), name_(std::move(name)) {
    std::vector<QRectF> displays;
    std::optional<QRectF> main;
    if (screens) {
        for (const ScreenInfo& s : screens->all()) displays.push_back(s.frame);
        if (auto m = screens->main()) main = m->visibleFrame;
    }
    if (main) {
        QRect frame(QPoint(0, 0), window.size());
        frame.moveCenter(main->center().toPoint());
        window.move(frame.topLeft());
    }
    const DefaultValue stored = defaults_.value(name_);
    const auto* saved = std::get_if<QString>(&stored);
    if (auto frame = restorable(saved ? parse(*saved) : std::nullopt, displays)) {
        // A saved size below the window's minimum is raised side by side: 300x200 with a minimum
        // of 400x150 gives 400x200.
        window.resize(frame->size().expandedTo(window.minimumSize()));
        window.move(frame->topLeft());
    }
    // Installed last, so that the moves and resizes above are not saved over the stored frame.
    window.installEventFilter(this);
}

std::optional<QRect> WindowFrameAutosave::parse(const QString& text) {
    const QStringList parts = text.split(u' ');
    if (parts.size() != 4) return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        // toInt() ignores white space around a number, so a part such as a tab and "10" is refused
        // by the comparison.
        if (!ok || parts[i].trimmed() != parts[i]) return std::nullopt;
    }
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

QString WindowFrameAutosave::format(const QRect& frame) {
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> WindowFrameAutosave::restorable(const std::optional<QRect>& saved,
                                                     const std::vector<QRectF>& displays) {
    if (!saved) return std::nullopt;
    for (const QRectF& d : displays)
        if (d.intersects(QRectF(*saved))) return saved;
    return std::nullopt;
}

bool WindowFrameAutosave::eventFilter(QObject* watched, QEvent* event) {
    // Geometry changes made while the window is hidden are not the user's and are not stored.
    if (watched == &window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        window_.isVisible())
        defaults_.setValue(name_, format(QRect(window_.pos(), window_.size())));
    return QObject::eventFilter(watched, event);
}

} // namespace kv
