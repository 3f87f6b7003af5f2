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
 * The pointer belongs to it only where the art is: there the player can drag it away.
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
    // Where the current frame's art is, in the window's coordinates: the part that takes the
    // pointer.
    QRegion outline() const { return m_outline; }
    // Lets go of a drag in progress: the game moves the character now.
    void endDrag();

Q_SIGNALS:
    // The player has begun dragging the window: it follows the pointer, not the game, from now.
    void dragStarted();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Drag { None, Pressed, Dragging };

    void paint(QPainter *painter, const AnimatorFrame &frame) const;
    void updateMask();
    void applyInputShape();
    void dressForCompositors();

    mutable QSvgRenderer m_renderer;
    AnimatorFrame m_frame;
    AnimatorFrame m_maskedFrame;
    QRegion m_outline;
    // Whether the outline is given to the display as where input goes, the picture left whole.
    bool m_inputShaped = false;
    int m_paintCount = 0;
    Drag m_drag = Drag::None;
    QPointF m_pressedAt;
    QPoint m_placeAtPress;
};

#endif
