// SPDX-License-Identifier: GPL-3.0-or-later
#include "messageboxprompter.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWindow>

namespace {
/** @brief A message box whose frame stands centred on its parent's frame. */
class CentredMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    // Qt centres the box's inside on the parent's inside and guesses the frame; under a window
    // manager that keeps the inside where it was put, the box then stands a title bar too high.
    // The parent's frame is known: this box gets one like it.
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        const QWidget *parent = parentWidget() ? parentWidget()->window() : nullptr;
        if (!parent || !parent->isVisible())
            return;
        const QRect inside = parent->geometry();
        const QRect frame = parent->frameGeometry();
        const QSize framed = size() + frame.size() - inside.size();
        const QPoint corner = frame.center() - QPoint(framed.width() / 2, framed.height() / 2);
        // The inside's place: where the frame goes is the window manager's to say.
        if (QWindow *window = windowHandle())
            window->setPosition(corner + inside.topLeft() - frame.topLeft());
    }
};
} // namespace

MessageBoxPrompter::MessageBoxPrompter(QWidget *parent)
    : m_parent(parent)
{ }

void MessageBoxPrompter::setParent(QWidget *parent)
{
    m_parent = parent;
}

void MessageBoxPrompter::showMessage(const QString &text)
{
    CentredMessageBox box(QMessageBox::NoIcon, QStringLiteral("Talvoro"), text, QMessageBox::Ok,
                          m_parent);
    // A message waits for its answer: nothing to minimise or maximise, only OK and close.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::WindowCloseButtonHint);
    // Escape and the title bar's close button answer OK too: there is nothing else to answer.
    box.setEscapeButton(QMessageBox::Ok);
    // A short message makes a box narrower than its title bar needs: the window manager writes
    // the title in a font of its own between its buttons, and shortens what does not fit.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const QFontMetrics metrics(titleFont);
        const int width = 2 * metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}
