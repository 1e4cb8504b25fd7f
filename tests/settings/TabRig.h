#pragma once
// One settings section built on its own over the settings panel's rig: a real activity model on
// doubles (started), a real history store, virtual time, the panel's view state, a login item whose
// service the test scripts, a folder chooser double and a counted quit.
#include "FakeFolderChooser.h"
#include "SettingsRig.h"

#include "settings/SettingsContext.h"
#include "settings/SettingsViewState.h"

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {

template <class Tab>
class TabRig : public ::testing::Test {
protected:
    explicit TabRig(const SettingsRig::Stored& stored = {}) : rig(stored) {
        rig.model->start();
        context.quit = [this] { ++quits; };
        context.folderChooser = &chooser;
    }

    // Builds the section (dropping an earlier one) and shows it off screen at the panel's width.
    Tab& make() {
        tab.reset();
        tab = std::make_unique<Tab>(context);
        tab->setAttribute(Qt::WA_DontShowOnScreen);
        tab->resize(688, 400);
        tab->show();
        settle();
        return *tab;
    }
    void settle() {
        QApplication::processEvents();
        if (tab) tab->resize(688, tab->sizeHint().height());
        QApplication::processEvents();
    }

    SettingsRig rig;
    ScriptedLoginService* loginService = rig.doubles.loginService;
    LoginItem& login = rig.model->login();
    SettingsViewState state;
    FakeFolderChooser chooser;
    int quits = 0;
    SettingsContext context{*rig.model, rig.settings, *rig.store, login, rig.model->updates(), rig.viewport, state};
    std::unique_ptr<Tab> tab;
};

} // namespace kv::test
