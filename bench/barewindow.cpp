// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for showing the game's window: an empty Qt widgets window of the same size.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(794, 575);
    window.show();
    return app.exec();
}
