/*
 * Shows the tip straight from the enter and press handlers and hides it on leave, with one flag
 * keeping repeated calls harmless; Qt's own tooltip request ends here.
 */
#include "ui/fast_tool_button.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace fervandix::ui {

FastToolButton::FastToolButton(QWidget* parent) : QToolButton(parent) {
    setAttribute(Qt::WA_AlwaysShowToolTips, false);
}

void FastToolButton::enterEvent(QEnterEvent* event) {
    _show_tip();
    QToolButton::enterEvent(event);
}

void FastToolButton::leaveEvent(QEvent* event) {
    _hide_tip();
    QToolButton::leaveEvent(event);
}

void FastToolButton::mousePressEvent(QMouseEvent* event) {
    // Has an effect only if entering showed nothing, for instance because the tip text was still
    // empty then.
    _show_tip();
    QToolButton::mousePressEvent(event);
}

bool FastToolButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        return true; // the tip is already shown on entering; Qt's late copy would flicker
    }
    return QToolButton::event(event);
}

void FastToolButton::_show_tip() {
    const QString tip = toolTip();
    if (tip.isEmpty() || _tooltip_visible) {
        return;
    }
    _tooltip_visible = true;
    // A 30 by 24 button gives the local point (15, 28).
    const QPoint below_centre = mapToGlobal(QPoint(width() / 2, height() + 4));
    QToolTip::showText(below_centre, tip, this);
}

void FastToolButton::_hide_tip() {
    // QToolTip is shared by the whole application, so a button that showed nothing must not hide
    // another widget's tip.
    if (_tooltip_visible) {
        _tooltip_visible = false;
        QToolTip::hideText();
    }
}

} // namespace fervandix::ui
