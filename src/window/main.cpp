// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvoro"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Talvoro"));
    window.setFixedSize(794, 575);
    window.show();
    return app.exec();
}
