// The History window's dialogs read on their dark background: the save panel's labels, file list,
// fields and buttons, and the alerts' title, message and buttons; the alerts are as wide as their
// texts and style a destructive action as such.
#include "HistoryViewFixture.h"

#include "history/SavePanel.h"
#include "kit/AlertDialog.h"
#include "kit/DialogFolders.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "kit/ZfButton.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cmath>

using namespace kv;
using namespace kv::test;

namespace {

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double luminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text of `role` on `background` of `widget`, in the active and inactive groups.
void expectReadable(const QWidget* widget, QPalette::ColorRole text, QPalette::ColorRole background, double least,
                    const std::string& what) {
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        const QPalette& pal = widget->palette();
        EXPECT_GE(contrast(pal.color(group, text), pal.color(group, background)), least)
            << what << " " << pal.color(group, text).name().toStdString() << " on "
            << pal.color(group, background).name().toStdString();
    }
}

} // namespace

// The shell's window sets only its background colour; the save panel opened over it must still read:
// dark labels on the dark window were the fault.
TEST(HistorySavePanel, EveryPartReadsOnTheDarkPalette) {
    QWidget window;
    QPalette pal;
    pal.setColor(QPalette::Window, Theme::window());
    window.setPalette(pal);
    window.resize(672, 680);
    window.show();
    std::optional<std::optional<QString>> answer;
    SavePanel::system().ask(&window, HistoryView::kExportName, "CSV", "csv",
                            [&](std::optional<QString> path) { answer = path; });
    auto* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog) || !dialog->findChildren<QLabel*>().isEmpty());
    const QColor window_ = dialog->palette().color(QPalette::Window);
    EXPECT_LT(luminance(window_), 0.05);

    int labels = 0;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        ++labels;
        EXPECT_GE(contrast(label->palette().color(label->foregroundRole()), window_), 7.0) << label->text().toStdString();
    }
    EXPECT_GE(labels, 3); // "Look in:", "File name:", "Files of type:"
    for (QAbstractItemView* list : dialog->findChildren<QAbstractItemView*>()) {
        // The file list is dark like the window, not a white sheet beside it.
        EXPECT_LT(luminance(list->palette().color(QPalette::Base)), 0.05) << list->objectName().toStdString();
        expectReadable(list, QPalette::Text, QPalette::Base, 7.0, "list " + list->objectName().toStdString());
        expectReadable(list, QPalette::HighlightedText, QPalette::Highlight, 4.5, "selection");
    }
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        expectReadable(edit, QPalette::Text, QPalette::Base, 7.0, "field");
        expectReadable(edit, QPalette::PlaceholderText, QPalette::Base, 4.5, "placeholder");
    }
    for (QWidget* button : dialog->findChildren<QPushButton*>())
        expectReadable(button, QPalette::ButtonText, QPalette::Button, 7.0, "button");
    for (QWidget* combo : dialog->findChildren<QComboBox*>())
        expectReadable(combo, QPalette::ButtonText, QPalette::Button, 7.0, "type list");
    // Disabled text is dimmed, not the same as enabled text.
    EXPECT_NE(dialog->palette().color(QPalette::Disabled, QPalette::ButtonText),
              dialog->palette().color(QPalette::Active, QPalette::ButtonText));

    dialog->reject();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::nullopt);
}

// The export's panel opens in the home folder, not wherever the application was started; after an
// export it opens where that export went, as long as that folder is still there.
TEST(HistorySavePanel, OpensInTheFolderLastUsedElseHome) {
    TempDir home;
    ScopedEnv homeVariable("HOME", QFile::encodeName(home.path()));
    DialogFolders::forget();
    ASSERT_NE(QDir::currentPath(), home.path());
    QWidget window;
    const auto ask = [&window]() -> QFileDialog* {
        SavePanel::system().ask(&window, HistoryView::kExportName, "CSV", "csv", [](std::optional<QString>) {});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QFileDialog*> open = window.findChildren<QFileDialog*>();
        return open.isEmpty() ? nullptr : open.back();
    };

    QFileDialog* first = ask();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->directory().absolutePath(), home.path());
    const QString exports = home.path() + QStringLiteral("/Exports");
    ASSERT_TRUE(QDir().mkpath(exports));
    first->selectFile(exports + QStringLiteral("/March.csv"));
    static_cast<QDialog*>(first)->accept(); // QFileDialog hides its accept()
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QFileDialog* second = ask();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->directory().absolutePath(), exports);
    second->reject();

    ASSERT_TRUE(QDir(exports).removeRecursively());
    QFileDialog* third = ask();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->directory().absolutePath(), home.path());
    third->reject();
    DialogFolders::forget();
}

class HistoryAlerts : public HistoryViewFixture {};

// The clear confirmation: readable, wide enough for its title on one line, and its "Clear" a danger
// button beside a quiet "Cancel" (the default, so Return never clears).
TEST_F(HistoryAlerts, TheClearConfirmationReadsAndStylesItsDestructiveAction) {
    store->insert(use(Sensor::camera, "us.zoom.xos", at(14, 8, 0), 60, "Zoom"));
    HistoryView& v = open();
    v.askToClear();
    AlertDialog* box = v.clearAlert();
    ASSERT_NE(box, nullptr);
    QCoreApplication::processEvents();
    const QColor background = box->palette().color(QPalette::Window);
    EXPECT_EQ(background, Theme::window());
    for (QLabel* label : {box->titleLabel(), box->messageLabel()})
        EXPECT_GE(contrast(label->palette().color(label->foregroundRole()), background), 7.0) << label->text().toStdString();

    const qreal title = TextLine{HistoryView::kClearTitle, box->titleLabel()->font(), {}}.width();
    EXPECT_GE(box->width(), AlertDialog::kMinWidth);
    EXPECT_GE(box->titleLabel()->width(), std::ceil(title));
    // The message wraps inside the alert and shows whole.
    EXPECT_GE(box->messageLabel()->height(), box->messageLabel()->heightForWidth(box->messageLabel()->width()));

    ASSERT_EQ(box->buttons().size(), 2);
    auto* clear = qobject_cast<ZfButton*>(box->buttons()[0]);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("Clear"));
    EXPECT_EQ(clear->buttonStyle().tone, ButtonTone::danger);
    EXPECT_EQ(box->buttonRole(clear), QMessageBox::DestructiveRole);
    QAbstractButton* cancel = box->buttons()[1];
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(qobject_cast<ZfButton*>(cancel), nullptr);

    // Return presses Cancel; nothing is cleared.
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(v.confirmClear());
    EXPECT_EQ(store->events().size(), 1);
}

// No single key in the clear confirmation clears. The keys go to the alert's window, and from there
// to whatever has the focus, as a keyboard's do: Space presses the focused button, so focus has to
// start on "Cancel" (the destructive button comes first in the row); Return and Enter press the
// default, "Cancel" too. Tab, then Space, reaches "Clear": the action stays a deliberate two keys.
TEST_F(HistoryAlerts, NoSingleKeyInTheClearConfirmationClears) {
    store->insert(use(Sensor::camera, "us.zoom.xos", at(14, 8, 0), 60, "Zoom"));
    HistoryView& v = open();
    const auto ask = [&v]() -> AlertDialog* {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        v.askToClear();
        AlertDialog* box = v.clearAlert();
        if (box && QTest::qWaitForWindowActive(box)) return box;
        ADD_FAILURE() << "the alert did not become active";
        return nullptr;
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    } keys[] = {{Qt::Key_Space, Qt::NoModifier, "Space"},
                {Qt::Key_Return, Qt::NoModifier, "Return"},
                {Qt::Key_Enter, Qt::KeypadModifier, "Enter"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        AlertDialog* box = ask();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->buttons().size(), 2);
        // Where the alert's window sends its keys.
        EXPECT_EQ(box->focusWidget(), box->buttons()[1]) << "focus did not start on Cancel";
        QPointer<AlertDialog> watched(box);
        QTest::keyClick(box->windowHandle(), k.key, k.modifiers);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!watched || !watched->isVisible()) << "the key did not close the alert";
        EXPECT_FALSE(v.confirmClear());
        EXPECT_EQ(store->events().size(), 1);
    }

    AlertDialog* box = ask();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(box->focusWidget(), box->buttons()[0]);
    QTest::keyClick(box->windowHandle(), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_FALSE(v.confirmClear());
    EXPECT_TRUE(store->events().isEmpty());
}

// Every alert of the window takes the same dark palette and width rule.
TEST_F(HistoryAlerts, OneButtonAlertsReadAndFitTheirTitle) {
    HistoryView& v = open();
    processes.processes = {};
    store->insert(use(Sensor::camera, "us.zoom.xos", at(14, 8, 0), 60, "Zoom"));
    std::unique_ptr<QMenu> menu(v.menuFor(1));
    ASSERT_TRUE(menu);
    for (QAction* a : menu->actions())
        if (a->text().startsWith("Ask ")) a->trigger();
    AlertDialog* box = v.quitAlert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->palette(), HistoryView::darkPalette());
    EXPECT_GE(box->width(), AlertDialog::kMinWidth);
    EXPECT_GE(contrast(box->messageLabel()->palette().color(QPalette::WindowText), Theme::window()), 7.0);
    auto* ok = qobject_cast<ZfButton*>(box->buttons().value(0));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->buttonStyle().tone, ButtonTone::primary);
    EXPECT_GE(contrast(ok->buttonStyle().foreground(), ok->buttonStyle().background()), 4.5);
    ok->click();
    EXPECT_FALSE(v.quitNotice());
}
