// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_STILLFIGURE_H
#define TALVORO_STILLFIGURE_H

#include "figure.h"

#include <QTimer>

/** @brief A figure without a window: it appears and arrives at once, and only listens. */
class StillFigure : public Figure
{
    Q_OBJECT
public:
    StillFigure() = default;

    void appear(bool) override { QTimer::singleShot(0, this, &Figure::appeared); }
    void glideTo(QPoint, int) override { QTimer::singleShot(0, this, &Figure::arrived); }
    void halt() override { }
    void beginSpeech(const PhonemeTrack &) override { }
    void setSpeechPosition(int) override { }
    void endSpeech() override { }
    void setAvoidRect(const QRect &, const QRegion &) override { }
    QWindow *window() const override { return nullptr; }
};

#endif
