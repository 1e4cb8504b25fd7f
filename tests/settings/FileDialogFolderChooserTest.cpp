// The in-process folder dialog: how it is set up, and what cancelling and accepting answer.
#include "settings/FileDialogFolderChooser.h"

#include "kit/DialogFolders.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace kv {
namespace {

// Runs `inspect` on the dialog once it is shown, from the dialog's own event loop.
void whenShown(std::function<void(QFileDialog&)> inspect) {
    // The chooser call does not return until its dialog closes, so a test has to queue its
    // inspection before making that call. The zero-delay timer waits until an event loop runs, and
    // by then the dialog is the active modal widget. The callback owns `inspect`, but whatever
    // `inspect` captures by reference must live until the chooser returns.
    QTimer::singleShot(0, qApp, [inspect = std::move(inspect)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Some other dialog may be holding the event loop. Ending every open QDialog lets the
        // blocked call return, so the test fails instead of hanging.
        if (!dialog) {
            ADD_FAILURE() << "no modal folder dialog";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
            return;
        }
        inspect(*dialog);
        // Cancels a dialog that the inspection only read from, or that it left early through a
        // failed ASSERT. One it has already closed is no longer visible and keeps its result.
        if (dialog->isVisible()) dialog->reject();
    });
}

TEST(FileDialogFolderChooser, OffersOneFolderInItsOwnDialogAboveThePanel) {
    test::TempDir dir;
    QWidget panel;
    FileDialogFolderChooser chooser;
    // Catches a chooser that answers without running an event loop: the timer would not fire, no
    // expectation inside would run, and std::nullopt alone would look like a cancel.
    bool inspected = false;
    whenShown([&](QFileDialog& dialog) {
        inspected = true;
        EXPECT_EQ(dialog.windowTitle(), "Choose a Folder to Watch for Captures");
        EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "Watch Folder");
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        // Qt's own dialog is made of widgets, which the next test needs to find the button box and
        // click in it.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(dialog.parentWidget(), &panel);
        EXPECT_EQ(dialog.directory().absolutePath(), dir.path());
        dialog.reject();
    });
    EXPECT_EQ(chooser.chooseFolder({"Choose a Folder to Watch for Captures", "Watch Folder", dir.path()}, &panel),
              std::nullopt);
    EXPECT_TRUE(inspected);
}

TEST(FileDialogFolderChooser, AnswersTheAcceptedFolder) {
    test::TempDir dir;
    QDir(dir.path()).mkdir("Shots");
    FileDialogFolderChooser chooser;
    whenShown([&](QFileDialog& dialog) {
        dialog.selectFile(dir.path() + "/Shots");
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        // The button is looked up by its standard kind. The request's label replaces its text, not
        // its kind.
        QPushButton* watch = buttons->button(QDialogButtonBox::Open);
        ASSERT_NE(watch, nullptr);
        EXPECT_EQ(watch->text(), "Watch Folder");
        watch->click();
    });
    EXPECT_EQ(chooser.chooseFolder({"Choose", "Watch Folder", dir.path()}, nullptr), dir.path() + "/Shots");
}

// Where the request names no folder, or one that is gone, the dialog opens in the folder last used in
// a file dialog, else in the home folder: never in the process's working folder. An accepted folder
// becomes the one last used.
TEST(FileDialogFolderChooser, WithoutAFolderOfItsOwnOpensInTheFolderLastUsedElseHome) {
    // QDir takes the home folder from HOME on Unix. `home` is declared first, so the folder
    // outlives the variable that points to it.
    test::TempDir home;
    test::ScopedEnv homeVariable("HOME", QFile::encodeName(home.path()));
    const QString used = home.path() + "/Used", gone = home.path() + "/Gone";
    ASSERT_TRUE(QDir().mkpath(used));
    // `lastUsed` may name a file: "/Used/shot.png" has to open "/Used". Only "/Used" is created,
    // so every path under "/Gone" has to fall back.
    const struct {
        const char* what;
        QString lastUsed, startFolder, expected;
    } cases[] = {
        {"nothing used, no folder named", {}, {}, home.path()},
        {"nothing used, the named folder gone", {}, gone, home.path()},
        {"a folder used, no folder named", used + "/shot.png", {}, used},
        {"a folder used, the named folder gone", used, gone, used},
        {"a folder used that is gone since", gone + "/shot.png", {}, home.path()},
        {"the named folder wins", used, home.path(), home.path()},
    };
    FileDialogFolderChooser chooser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // What DialogFolders remembers outlasts a case, so each starts by clearing it. Remembering
        // an empty path must count as nothing used, as the first two cases expect home.
        DialogFolders::forget();
        DialogFolders::remember(c.lastUsed);
        QString opened;
        whenShown([&](QFileDialog& dialog) { opened = dialog.directory().absolutePath(); });
        (void)chooser.chooseFolder({"Choose", "Watch Folder", c.startFolder}, nullptr);
        EXPECT_EQ(opened, c.expected);
    }

    DialogFolders::forget();
    QDir(home.path()).mkdir("Shots");
    whenShown([&](QFileDialog& dialog) {
        dialog.selectFile(home.path() + "/Shots");
        // QFileDialog makes accept() protected while QDialog has it public. The call through the
        // base class still reaches the override.
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_EQ(chooser.chooseFolder({"Choose", "Watch Folder", {}}, nullptr), home.path() + "/Shots");
    EXPECT_EQ(DialogFolders::start(), home.path() + "/Shots");
    DialogFolders::forget();
}

} // namespace
} // namespace kv
