// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_CHARACTERWINDOW_H
#define TALVORO_CHARACTERWINDOW_H

#include "animator.h"

#include <QImage>
#include <QRasterWindow>
#include <QSvgRenderer>

/**
 * @brief The character's own window: frameless, on top, shaped like the art, never focused.
 *
 * It paints the frame it is given and nothing else; it repaints only when that frame changes.
 */
class CharacterWindow : public QRasterWindow
{
    Q_OBJECT
public:
    explicit CharacterWindow(const QByteArray &svg);

    void setFrame(const AnimatorFrame &frame);
    AnimatorFrame frame() const { return m_frame; }

    // The frame drawn on a transparent image of the window's size at devicePixelRatio.
    QImage render(const AnimatorFrame &frame, qreal devicePixelRatio) const;
    // How often the window has been painted; repaints cost, idle should not.
    int paintCount() const { return m_paintCount; }
    // Whether a compositor blends windows with what lies below them on this display.
    static bool isComposited();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paint(QPainter *painter, const AnimatorFrame &frame) const;
    void updateMask();
    void dressForCompositors();

    mutable QSvgRenderer m_renderer;
    AnimatorFrame m_frame;
    AnimatorFrame m_maskedFrame;
    int m_paintCount = 0;
};

#endif
