// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_PICTUREBOX_H
#define TALVORO_PICTUREBOX_H

#include <QFrame>
#include <QPixmap>

/**
 * @brief A sunken box that shows a picture at its own size from the top-left of its interior.
 *
 * Children belong in interior(): it covers exactly the space inside the border, so whatever
 * reaches past the inner edge is clipped there rather than painted over the border.
 */
class PictureBox : public QFrame
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    QWidget *interior() const;
    QPixmap picture() const;
    void setPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_interior;
    QPixmap m_picture;
};

#endif
