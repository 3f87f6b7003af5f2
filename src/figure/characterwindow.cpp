// SPDX-License-Identifier: GPL-3.0-or-later
#include "characterwindow.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QRegion>
#include <QScreen>
#include <QStyleHints>
#include <QSurfaceFormat>

#ifdef TALVORO_HAVE_XCB
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>
#endif

#include <algorithm>
#include <cmath>

namespace {
#ifdef TALVORO_HAVE_XCB
xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, name.size(), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
#endif

// Where an image's drawn pixels are.
QRegion drawnRegion(const QImage &image)
{
    return QRegion(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)));
}
} // namespace

CharacterWindow::CharacterWindow(const QByteArray &svg)
    : m_renderer(svg)
{
    // Qt gives a tool tip no vote on quitting with the last window closed, and X11 window
    // managers leave it alone: no frame, no task bar entry, no focus, and it stands where it is
    // put. What compositors make of tool tips is set right once it exists.
    setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
             | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    QSurfaceFormat format = requestedFormat();
    format.setAlphaBufferSize(8);
    setFormat(format);
    const QSizeF size = m_renderer.viewBoxF().size();
    resize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    setTitle(QStringLiteral("Talvoro character"));
}

bool CharacterWindow::event(QEvent *event)
{
    if (event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
            == QPlatformSurfaceEvent::SurfaceCreated) {
        dressForCompositors();
        applyInputShape();
    }
    return QRasterWindow::event(event);
}

void CharacterWindow::dressForCompositors()
{
#ifdef TALVORO_HAVE_XCB
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // Compositors dress tool tips: a shadow round the whole rectangle, a fade, and in picom's
    // sample configuration three quarters opacity. A utility window gets none of that, and
    // picom, asked through its own property, draws no shadow round this one.
    const xcb_window_t id = xcb_window_t(winId());
    const xcb_atom_t type = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t utility = internAtom(connection, "_NET_WM_WINDOW_TYPE_UTILITY");
    const xcb_atom_t shadow = internAtom(connection, "_COMPTON_SHADOW");
    if (type != XCB_ATOM_NONE && utility != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1,
                            &utility);
    const quint32 none = 0;
    if (shadow != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, shadow, XCB_ATOM_CARDINAL, 32, 1,
                            &none);
    xcb_flush(connection);
#endif
}

bool CharacterWindow::isComposited()
{
#ifdef TALVORO_HAVE_XCB
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return true;
    // A compositing manager owns this selection for as long as it runs; under XWayland the
    // Wayland compositor's own X11 window manager does.
    static const xcb_atom_t selection = [connection] {
        char *host = nullptr;
        int display = 0;
        int screen = 0;
        if (!xcb_parse_display(nullptr, &host, &display, &screen))
            screen = 0;
        std::free(host);
        return internAtom(connection, "_NET_WM_CM_S" + QByteArray::number(screen));
    }();
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
#else
    return true;
#endif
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
    m_outline = drawnRegion(render(m_frame, 1.0));
    if (!isComposited()) {
        // Without a compositor a transparent pixel shows black: cut the window to the art, and
        // input goes where the window is.
        if (m_inputShaped) {
            m_inputShaped = false;
            applyInputShape();
        }
        setMask(m_outline);
        return;
    }
#ifdef TALVORO_HAVE_XCB
    if (x11Connection()) {
        // A compositor blends the transparent pixels with what lies below, edges smooth; cutting
        // the window to the art as well would leave it jagged, and under XWayland a shape that
        // changes from frame to frame leaves trails of the frames before. Only where the
        // pointer goes follows the art, or the transparent corners would take the clicks meant
        // for what shows through them.
        if (!mask().isEmpty())
            setMask(QRegion());
        m_inputShaped = true;
        applyInputShape();
        return;
    }
#endif
    // A Wayland surface's mask is where its input goes; it cuts nothing from the picture.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        setMask(m_outline);
}

void CharacterWindow::applyInputShape()
{
#ifdef TALVORO_HAVE_XCB
    xcb_connection_t *connection = x11Connection();
    if (!connection || !handle())
        return;
    const auto id = xcb_window_t(winId());
    if (!m_inputShaped) {
        // No input shape of its own: input follows the window's bounding shape again.
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
        xcb_flush(connection);
        return;
    }
    // The display counts in device pixels; a scaled screen needs the outline drawn at its scale.
    const qreal ratio = devicePixelRatio();
    const QRegion native = ratio == 1.0 ? m_outline : drawnRegion(render(m_frame, ratio));
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(native.rectCount());
    for (const QRect &r : native) {
        rectangles.push_back(
            { qint16(r.x()), qint16(r.y()), quint16(r.width()), quint16(r.height()) });
    }
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                         XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, quint32(rectangles.size()),
                         rectangles.data());
    xcb_flush(connection);
#endif
}

void CharacterWindow::mousePressEvent(QMouseEvent *event)
{
    // Only the art is the character; the display may still send what lands beside it (no
    // input shape on this platform).
    if (event->button() != Qt::LeftButton || !m_outline.contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    m_drag = Drag::Pressed;
    m_pressedAt = event->globalPosition();
    m_placeAtPress = position();
}

void CharacterWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return;
    // Global positions: the window moves under the pointer, its own coordinates with it.
    const QPoint moved = (event->globalPosition() - m_pressedAt).toPoint();
    if (m_drag == Drag::Pressed) {
        // A hand that trembles while clicking moves nothing.
        if (moved.manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return;
        m_drag = Drag::Dragging;
        Q_EMIT dragStarted();
        // A Wayland client cannot place its own window; the compositor moves it if it will.
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            m_drag = Drag::None;
            startSystemMove();
            return;
        }
    }
    if (m_drag != Drag::Dragging)
        return;
    // Wholly on the screen the pointer is on: a character pushed past its edge is hard to take
    // hold of again.
    QPoint to = m_placeAtPress + moved;
    const QScreen *on = QGuiApplication::screenAt(event->globalPosition().toPoint());
    if (!on)
        on = screen();
    if (on) {
        const QRect area = on->availableGeometry();
        to.setX(std::clamp(to.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        to.setY(std::clamp(to.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    setPosition(to);
}

void CharacterWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_drag = Drag::None;
}

void CharacterWindow::endDrag()
{
    m_drag = Drag::None;
}

void CharacterWindow::paintEvent(QPaintEvent *)
{
    ++m_paintCount;
    QPainter painter(this);
    // The whole window every time: a pixel left from the frame before would stay on screen.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paint(&painter, m_frame);
}
