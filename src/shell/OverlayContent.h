#pragma once
// What an overlay panel hosts: a transparent widget holding rounded surfaces (cards, rows). It paints
// their shadows, which reach beyond each surface, and tells the panel which part of the window it
// paints and which part the surfaces take, so that clicks anywhere else, the shadows included, reach
// the window below.
#include "shell/OverlaySurface.h"
#include "shell/WidgetDisposal.h"

#include <QHash>
#include <QRegion>
#include <QWidget>

#include <vector>

namespace kv {

class OverlayContent : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Shadows only where a compositor can show them; an opaque window shows the surfaces alone.
    bool shadows() const { return shadows_; }
    void setShadows(bool shadows);

    // The part of the content the surfaces take (with their shadows while shown): what it paints.
    QRegion outline() const;
    // The part that takes the pointer: the surfaces alone, never their shadows.
    QRegion inputRegion() const;

signals:
    // The content took a new size or moved its surfaces.
    void outlineChanged();

protected:
    struct Piece {
        QRect rect;
        OverlaySurface surface;
        bool casts = true; // casts a shadow
    };
    virtual std::vector<Piece> pieces() const = 0;
    void paintEvent(QPaintEvent* event) override;

    // A child removed by its own click goes only once the click's handler has returned.
    static void letGo(QWidget* child) { discardWidget(child); }

    // One child per item, kept by the item's key: an existing child takes the item's values
    // (`update`), a new key gets a new child (`make`), and the children of keys that left go. The
    // children in the items' order.
    template <class Child, class Key, class Items, class KeyOf, class Make, class Update>
    static std::vector<Child*> keepByKey(QHash<Key, Child*>& byKey, const Items& items, KeyOf keyOf, Make make,
                                         Update update) {
        QHash<Key, Child*> kept;
        std::vector<Child*> order;
        for (const auto& item : items) {
            Child* child = byKey.take(keyOf(item));
            if (child) update(child, item);
            else {
                child = make(item);
                child->show();
            }
            kept.insert(keyOf(item), child);
            order.push_back(child);
        }
        for (Child* gone : std::as_const(byKey)) letGo(gone);
        byKey = std::move(kept);
        return order;
    }

private:
    bool shadows_ = true;
};

} // namespace kv
