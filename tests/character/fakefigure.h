// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_FAKEFIGURE_H
#define TALVORO_FAKEFIGURE_H

#include "figure.h"

#include <QStringList>

/** @brief A figure that only writes down what it is told; tests say when it is done. */
class FakeFigure : public Figure
{
    Q_OBJECT
public:
    FakeFigure() = default;

    void appear(bool fast) override
    {
        m_log << (fast ? QStringLiteral("appear fast") : QStringLiteral("appear"));
        m_visible = true;
    }
    void glideTo(QPoint topLeft, int durationMs) override
    {
        m_log
            << QStringLiteral("glide %1,%2 %3ms").arg(topLeft.x()).arg(topLeft.y()).arg(durationMs);
    }
    void halt() override { m_log << QStringLiteral("halt"); }
    void beginSpeech(const PhonemeTrack &track) override
    {
        m_log
            << QStringLiteral("speech %1").arg(track.isEmpty() ? QString() : track.last().phoneme);
        m_track = track;
    }
    void setSpeechPosition(int ms) override { m_positions << ms; }
    void endSpeech() override { m_log << QStringLiteral("end speech"); }
    void setAvoidRect(const QRect &, const QRegion &) override { }
    QWindow *window() const override { return m_window; }
    // The window it is to be seen in; none by default.
    void setWindow(QWindow *window) { m_window = window; }

    // Finishes what the figure is doing, as the real one does when its animation ends.
    void finishAppearing() { Q_EMIT appeared(); }
    void finishGliding() { Q_EMIT arrived(); }

    QStringList takeLog() { return std::exchange(m_log, {}); }
    QList<int> takePositions() { return std::exchange(m_positions, {}); }
    PhonemeTrack track() const { return m_track; }
    bool isVisible() const { return m_visible; }

private:
    QStringList m_log;
    QList<int> m_positions;
    PhonemeTrack m_track;
    bool m_visible = false;
    QWindow *m_window = nullptr;
};

#endif
