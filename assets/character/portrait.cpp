// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a character file's poses side by side into a PNG, for its documentation:
//   talvoro-character-portrait Zindrel.acs zindrel.png
#include "characterfile.h"
#include "characterwindow.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

// Reads the character file named first on the command line and draws its poses side by side, left
// to right, into one transparent PNG named second. The poses are the resting face, up to two blink
// frames, each mouth shape and the leaning move pose. Each pose is rendered at twice the window
// size into its own cell. Wrong arguments exit with 2, and a failed read or write exits with 1.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CHARACTER-FILE PICTURE.png\n", argv[0]);
        return 2;
    }
    QString error;
    const auto file = CharacterFile::read(QString::fromLocal8Bit(argv[1]), &error);
    if (!file) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const CharacterAnimations a = file->animations();
    QList<AnimatorFrame> poses;
    poses.append({ { a.body, a.eyesOpen, a.mouthClosed } });
    // mid(0, 2) takes at most the first two blink frames, and fewer if the list is shorter.
    for (const QString &eyes : a.blinkFrames.mid(0, 2))
        poses.append({ { a.body, eyes, a.mouthClosed } });
    for (const MouthShape &shape : a.mouthShapes)
        poses.append({ { a.body, a.eyesOpen, shape.elementId } });
    poses.append({ { a.moveBody, a.eyesOpen, a.mouthClosed }, 1.0, a.moveLeanDegrees });

    const CharacterWindow window(file->svg());
    constexpr qreal Scale = 2.0;
    // For example, a 100x150 window gives 200x300 cells, and with five poses the picture is
    // 1000x300.
    const QSize cell = window.size() * Scale;
    QImage picture(cell.width() * poses.size(), cell.height(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (qsizetype i = 0; i < poses.size(); ++i) {
        QImage pose = window.render(poses.at(i), Scale);
        // The rendered image keeps a device pixel ratio from its scale, and drawImage would then
        // paint it at half size. Resetting the ratio to 1 makes it fill its whole cell.
        pose.setDevicePixelRatio(1.0);
        painter.drawImage(QPoint(int(i) * cell.width(), 0), pose);
    }
    // The painter has to be ended before the image is saved.
    painter.end();
    if (!picture.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
