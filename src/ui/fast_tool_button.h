#pragma once

#include <QToolButton>

namespace fervandix::ui {

// A tool button whose tooltip appears as soon as the mouse enters or presses it, centred 4 px
// below the button, and goes when the mouse leaves. Qt's own delayed tooltip is suppressed so the
// tip never shows twice.
class FastToolButton : public QToolButton {
    Q_OBJECT
  public:
    explicit FastToolButton(QWidget* parent = nullptr);

    // True from showing the tip until the mouse leaves, even if Qt has hidden the tip meanwhile.
    bool tooltip_visible() const { return _tooltip_visible; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void _show_tip();
    void _hide_tip();

    bool _tooltip_visible = false;
};

} // namespace fervandix::ui
