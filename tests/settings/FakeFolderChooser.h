#pragma once
// A folder chooser that answers what the test sets and records what it was asked.
#include "settings/FolderChooser.h"

#include <vector>

namespace kv::test {

class FakeFolderChooser final : public FolderChooser {
public:
    QString desktopFolder() const override { return desktop; }
    std::optional<QString> chooseFolder(const Request& request, QWidget* parent) override {
        requests.push_back(request);
        parents.push_back(parent);
        return answer;
    }
    QString desktop = QStringLiteral("/home/ann/Desktop");
    std::optional<QString> answer;
    std::vector<Request> requests;
    std::vector<QWidget*> parents;
};

} // namespace kv::test
