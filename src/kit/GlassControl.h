#pragma once
// The common ground of the glass settings controls: a title (for accessibility; the row around a
// control shows its own text), a hover flag that only drives the look, and the value text assistive
// technology reads. Each control writes only through its binding; the owner calls `sync()` when the
// bound value changes elsewhere. Every glass control takes the keyboard focus (Tab, or a click) and
// shows the kit's focus ring while the keyboard brought it there.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace kv {

class GlassControl : public QWidget {
    Q_OBJECT
public:
    explicit GlassControl(QString title, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    bool hovered() const { return hovered_; }

    virtual QString accessibleValue() const = 0;
    virtual QAccessible::Role accessibleRole() const { return QAccessible::Button; }
    // The element assistive technology sees for this control (made once, owned by Qt's accessibility cache).
    virtual QAccessibleInterface* makeAccessible();

public slots:
    // Re-reads the bound value and repaints.
    virtual void sync() { update(); }

protected:
    // Whether the pointer at `pos` (widget coordinates) gives the hover look.
    virtual bool hoverAt(QPointF pos) const;
    void setHovered(bool hovered);
    // Tells assistive technology that the control's checked state may have changed.
    void announceState();

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString title_;
    bool hovered_ = false;
};

// What assistive technology reads from a glass control: its title as the name and its value text.
class GlassControlAccessible : public QAccessibleWidget {
public:
    explicit GlassControlAccessible(GlassControl* control, QAccessible::Role role);
    QString text(QAccessible::Text t) const override;
};

} // namespace kv
