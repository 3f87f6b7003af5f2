// SPDX-License-Identifier: GPL-3.0-or-later
#include "characterwindow.h"

#include <QBitmap>
#include <QPainter>
#include <QRegion>
#include <QSurfaceFormat>

#include <cmath>

CharacterWindow::CharacterWindow(const QByteArray &svg)
    : m_renderer(svg)
{
    // A tool tip is no main window: it keeps the program from quitting with the last window
    // closed, and window managers give it no frame, no task bar entry and no focus.
    setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
             | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    QSurfaceFormat format = requestedFormat();
    format.setAlphaBufferSize(8);
    setFormat(format);
    const QSizeF size = m_renderer.viewBoxF().size();
    resize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    setTitle(QStringLiteral("Talvoro character"));
}

void CharacterWindow::setFrame(const AnimatorFrame &frame)
{
    if (frame == m_frame)
        return;
    m_frame = frame;
    updateMask();
    update();
}

void CharacterWindow::paint(QPainter *painter, const AnimatorFrame &frame) const
{
    const QRectF viewBox = m_renderer.viewBoxF();
    const QSizeF area = size();
    const double sx = area.width() / viewBox.width();
    const double sy = area.height() / viewBox.height();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (frame.scale != 1.0) {
        painter->translate(area.width() / 2, area.height());
        painter->scale(frame.scale, frame.scale);
        painter->translate(-area.width() / 2, -area.height());
    }
    if (frame.leanDegrees != 0.0) {
        painter->translate(area.width() / 2, area.height() / 2);
        painter->rotate(frame.leanDegrees);
        painter->translate(-area.width() / 2, -area.height() / 2);
    }
    for (const QString &id : frame.elements) {
        const QRectF bounds = m_renderer.boundsOnElement(id);
        const QRectF target((bounds.x() - viewBox.x()) * sx, (bounds.y() - viewBox.y()) * sy,
                            bounds.width() * sx, bounds.height() * sy);
        m_renderer.render(painter, id, target);
    }
}

QImage CharacterWindow::render(const AnimatorFrame &frame, qreal devicePixelRatio) const
{
    QImage image(size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, frame);
    return image;
}

void CharacterWindow::updateMask()
{
    // Eyes and mouth lie inside the body: only the body and its pose change the outline.
    const auto outline = [](const AnimatorFrame &f) {
        return std::tuple(f.elements.value(0), f.scale, f.leanDegrees);
    };
    if (!m_maskedFrame.elements.isEmpty() && outline(m_frame) == outline(m_maskedFrame))
        return;
    m_maskedFrame = m_frame;
    if (m_frame.elements.isEmpty())
        return;
    // Without a compositor a transparent pixel shows black: cut the window to the art.
    const QImage image = render(m_frame, 1.0);
    setMask(QRegion(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither))));
}

void CharacterWindow::paintEvent(QPaintEvent *)
{
    ++m_paintCount;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paint(&painter, m_frame);
}
