// Renders the Activity Inspector's two tabs in their main states, in the light and the dark
// appearance, with backends answering from memory.
#include "../inspector/ViewFakes.h"
#include "ScreenCanvas.h"
#include "kit/Theme.h"
#include "shell/InspectorWindow.h"

#include <QLayout>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::settle;

// Draws the inspector window's two tabs from data that fake backends hold in memory. These twelve
// connections feed the network tab; the file holders are set up within the tests. Each test runs
// through both appearances, fills the fakes, starts the work with refresh() or inspect(), and
// saves pictures through Host. A picture taken before settle() shows the work under way, one taken
// after it shows the result. Each test ends by setting the light appearance again.
std::vector<ConnectionSnapshot::Entry> dozen() {
    return {
        {412, "Mail", "17.42.251.41:993", "192.168.1.20:50611", "ESTABLISHED"},
        {412, "Mail", "17.42.251.56:993", "192.168.1.20:50612", "ESTABLISHED"},
        {3120, "Safari", "[2a00:1450:4007:80c::200e]:443", "[2a01:e0a:1d3:c5f0::4]:52044", "ESTABLISHED"},
        {3120, "Safari", "104.16.132.229:443", "192.168.1.20:50702", "SYN_SENT"},
        {3120, "Safari", "151.101.1.69:443", "192.168.1.20:50688", "ESTABLISHED"},
        {977, "Slack Helper", "[2600:1f18:24e6:b900::1]:443", "[2a01:e0a:1d3:c5f0::4]:52101", "ESTABLISHED"},
        {977, "Slack Helper", "54.230.10.42:443", "192.168.1.20:50777", "Unknown"},
        {1503, "code", "127.0.0.1:43117", "127.0.0.1:50912", "ESTABLISHED"},
        {1503, "code", "140.82.112.21:443", "192.168.1.20:50930", "ESTABLISHED"},
        {2208, "ssh", "10.0.0.9:22", "10.0.0.2:52001", "ESTABLISHED"},
        {6021, "syncthing", "[::1]:22000", "[::1]:51432", "SYN_SENT"},
        {88123, "zoom.us", "170.114.10.84:443", "192.168.1.20:51200", "ESTABLISHED"},
    };
}

QString suffix(Appearance a) { return a == Appearance::dark ? "dark" : "light"; }

// The views inside the real window, so they get its colours and tabs.
struct Host {
    // Members are built in this order: the fakes, the views that take their backends, then the
    // window that takes the views. Destruction runs the other way, so the window goes while the
    // fakes still exist.
    test::FakeNetwork network;
    test::FakeFiles files;
    ConnectionsView* connections;
    FileHoldersView* holders;
    InspectorWindow window;

    Host()
        : connections(new ConnectionsView(network.backend())),
          holders(new FileHoldersView(files.backend())),
          window(connections, holders) {}

    // Tab 0 holds the connections and tab 1 the file holders.
    void save(int tab, const QString& name, QSize size = {700, 480}) {
        window.resize(size);
        window.tabs()->setCurrentIndex(tab);
        // The window is never shown, so the styling and layout that showing would bring are forced
        // here; otherwise the widgets could be drawn at stale sizes.
        window.ensurePolished();
        window.layout()->activate();
        QImage image = screens::canvas(size);
        window.render(&image);
        screens::save(image, name, size);
    }
};

TEST(InspectorScreens, NetworkStates) {
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::setAppearance(appearance);
        const QString s = suffix(appearance);
        {
            // A new Host for each block, so entries, search text or an error from one state cannot
            // show up in the next.
            Host host;
            host.network.entries = dozen();
            host.network.firewall = "/usr/share/applications/com.objective-see.lulu.app.desktop";
            host.connections->refresh();
            // Taken before settle(), while the refresh has not yet delivered its result.
            host.save(0, "inspector-network-refreshing-" + s + ".png");
            settle();
            host.save(0, "inspector-network-loaded-" + s + ".png");
            // The small size is saved once only, in the light appearance.
            if (appearance == Appearance::light) host.save(0, "inspector-network-loaded-small-light.png", {630, 400});
            // The search works on the entries already loaded, so no refresh is needed and the list
            // comes out empty.
            host.connections->setSearch("nothing matches this");
            host.save(0, "inspector-network-no-matches-" + s + ".png");
        }
        {
            Host host;
            // The fake's entries were left unset, so the refresh succeeds with nothing to list.
            host.connections->refresh();
            settle();
            host.save(0, "inspector-network-empty-" + s + ".png");
        }
        {
            Host host;
            // Must be set before refresh(), which then ends in the error state instead of a list.
            host.network.fail = true;
            host.connections->refresh();
            settle();
            host.save(0, "inspector-network-error-" + s + ".png");
        }
    }
    Theme::setAppearance(Appearance::light);
}

// Each tab with its content at the window's default size and at its minimum (630 × 400), where
// whole addresses and paths must still show.
TEST(InspectorScreens, TabsLightAndDark) {
    const QString folder = "/home/ada/Projects/kestravine/src";
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::setAppearance(appearance);
        const QString s = suffix(appearance);
        Host host;
        host.network.entries = dozen();
        host.network.firewall = "/usr/share/applications/com.objective-see.lulu.app.desktop";
        host.connections->refresh();
        settle();
        // The fake looks up its answer by path, so the entry has to be in place before inspect()
        // asks for the same folder.
        host.files.holders[folder] = {{"bash", 4410, folder, "Unspecified"},
                                      {"clangd", 4480, folder + "/inspector/ConnectionsView.cpp", "Read"},
                                      {"cc1plus", 4502, folder + "/inspector/InspectorTableView.o", "Write"},
                                      {"vim", 4601, folder + "/history/HistoryView.cpp", "Read/write"}};
        host.holders->inspect(folder);
        settle();
        host.save(0, "inspector-network-" + s + ".png");
        host.save(1, "inspector-files-" + s + ".png");
        // The same window shrunk, with its content still loaded; save() sets the size on each
        // call.
        host.save(0, "inspector-network-minimum-" + s + ".png", {630, 400});
        host.save(1, "inspector-files-minimum-" + s + ".png", {630, 400});
    }
    // The appearance is shared by the whole process, so later tests would otherwise start out
    // dark.
    Theme::setAppearance(Appearance::light);
}

TEST(InspectorScreens, OpenFilesStates) {
    const QString file = "/home/ada/Documents/Quarterly report (final).numbers";
    // Long enough that the path has to be shortened in the middle to fit.
    const QString folder = "/home/ada/Projects/kestravine/build/very/long/path/to/show/the/middle/being/shortened";
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::setAppearance(appearance);
        const QString s = suffix(appearance);
        Host host;
        // Saved before any inspect(), so the tab has no path and no result yet.
        host.save(1, "inspector-files-initial-" + s + ".png");

        test::Gate gate;
        host.files.holders[file] = {{"Numbers", 812, file, "Read/write"}, {"mds_stores", 301, file, "Read"},
                                    {"QuickLookUIService", 1290, file, "Read"}};
        // Holds back the answer for this one path, so the busy picture does not depend on how fast
        // the backend is.
        host.files.gates[file] = &gate;
        host.holders->inspect(file);
        host.save(1, "inspector-files-busy-" + s + ".png");
        // Opened before settle(), as the answer cannot arrive while the gate is shut.
        gate.open();
        settle();
        host.save(1, "inspector-files-file-" + s + ".png");

        // One row for each kind of access. In the path of "tail", the doubled backslash puts a
        // backslash and the letter n into the text, not a line break.
        host.files.holders[folder] = {{"bash", 4410, folder, "Unspecified"},
                                      {"ninja", 4480, folder + "/build.ninja", "Read"},
                                      {"cc1plus", 4502, folder + "/main.o", "Write"},
                                      {"tail", 4599, folder + "/log\\nwith newline.txt", "Read"},
                                      {"vim", 4601, folder + "/notes.md", "Read/write"}};
        host.holders->inspect(folder);
        settle();
        host.save(1, "inspector-files-folder-" + s + ".png");

        // An entry with an empty list means that nothing holds the folder open. That differs from
        // having no entry at all, as with /root/private below, which gives the error picture.
        host.files.holders["/tmp/quiet"] = {};
        host.holders->inspect("/tmp/quiet");
        settle();
        host.save(1, "inspector-files-none-" + s + ".png");

        host.holders->inspect("/root/private");
        settle();
        host.save(1, "inspector-files-error-" + s + ".png");
    }
    Theme::setAppearance(Appearance::light);
}

} // namespace
} // namespace kv
