// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturebox.h"

#include <QPainter>

PictureBox::PictureBox(QWidget *parent)
    : QFrame(parent)
    , m_interior(new QWidget(this))
{
    // The classic two-pixel sunken border.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    m_interior->setObjectName(QStringLiteral("Picture1Interior"));
    // The interior starts out covering exactly the space inside the border; resizeEvent keeps it
    // there as the box changes size.
    m_interior->setGeometry(contentsRect());
}

QWidget *PictureBox::interior() const
{
    return m_interior;
}

QPixmap PictureBox::picture() const
{
    return m_picture;
}

void PictureBox::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    // The border is painted first and the picture after it, clipped to the contents rectangle, so
    // a picture larger than the box never covers the border.
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.setClipRect(inside);
    painter.drawPixmap(inside.topLeft(), m_picture);
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // contentsRect() changes with the size, so children stay clipped at the inner edge.
    m_interior->setGeometry(contentsRect());
}
