#pragma once
// An alert of the dark windows: a bold title, a message below it and a row of buttons, on the
// window colour with the one dark palette, as wide as its title needs (never narrower than
// kMinWidth) with the message wrapped to that width. A destructive action is a danger-toned button,
// an accepting one the primary tone, a cancelling one a quiet tile. Escape cancels; Return presses
// the default button, which is never the destructive one. Keyboard focus starts on the default button,
// or on the cancelling one where the default is missing or destructive: never on the destructive one,
// so that no single key press (Return, Enter, Space) takes the destructive action.
#include <QDialog>
#include <QMessageBox>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace kv {

class AlertDialog final : public QDialog {
    Q_OBJECT
public:
    using Role = QMessageBox::ButtonRole;

    static constexpr int kMinWidth = 340;
    static constexpr int kMaxWidth = 480;
    static constexpr int kMarginH = 20;
    static constexpr int kMarginTop = 18;
    static constexpr int kMarginBottom = 16;
    static constexpr int kSpacing = 8;

    AlertDialog(const QString& title, const QString& message, QWidget* parent = nullptr);

    // Adds a button; DestructiveRole, AcceptRole (and YesRole) or RejectRole. A click closes the
    // alert: accepted for AcceptRole and YesRole, else rejected.
    QAbstractButton* addButton(const QString& text, Role role);
    void setDefaultButton(QAbstractButton* button) { default_ = button; }

    QString text() const;
    QString informativeText() const;
    void setInformativeText(const QString& message);
    QList<QAbstractButton*> buttons() const { return buttons_; }
    Role buttonRole(QAbstractButton* button) const;
    // The button that closed the alert: the cancelling one when Escape or the window's close did.
    QAbstractButton* clickedButton() const { return clicked_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }

    // The width the alert takes for its texts.
    int naturalWidth() const;
    // The button keyboard focus starts on when the alert shows; none when every button is destructive.
    QAbstractButton* firstFocus() const;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fit();

    QLabel* title_;
    QLabel* message_;
    QHBoxLayout* buttonRow_;
    QList<QAbstractButton*> buttons_;
    QList<Role> roles_;
    QAbstractButton* default_ = nullptr;
    QAbstractButton* clicked_ = nullptr;
};

} // namespace kv
