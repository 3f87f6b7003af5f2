// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_DISCARDINGAUDIOOUTPUT_H
#define TALVORO_DISCARDINGAUDIOOUTPUT_H

#include "audiooutput.h"

#include <QTimer>

/**
 * @brief An audio output that takes every sample and keeps none, at no speed limit.
 *
 * It plays each sound through to the end as soon as the event loop runs, reporting positions
 * and the end as a real output would, so long runs exercise the whole sound path without
 * waiting for real time and without a memory of what was played.
 */
class DiscardingAudioOutput : public AudioOutput
{
public:
    bool isAvailable(QString *) override { return true; }
    void begin() override
    {
        ++m_serial;
        m_bytes = 0;
        m_finishing = false;
    }
    void append(const QByteArray &pcm) override
    {
        m_bytes += pcm.size();
        m_consumed += pcm.size();
        scheduleProgress();
    }
    void finish() override
    {
        m_finishing = true;
        scheduleProgress();
    }
    void stop() override
    {
        ++m_serial;
        m_finishing = false;
    }

    // Bytes taken in since creation.
    qint64 consumed() const { return m_consumed; }

private:
    void scheduleProgress()
    {
        const quint64 serial = m_serial;
        QTimer::singleShot(0, this, [this, serial] {
            if (serial != m_serial)
                return; // cut or replaced since
            Q_EMIT positionChanged(int(m_bytes / BytesPerMs));
            if (m_finishing) {
                m_finishing = false;
                ++m_serial;
                Q_EMIT finished();
            }
        });
    }

    static constexpr qint64 BytesPerMs = 32; // 16 kHz, 16-bit mono
    quint64 m_serial = 0;
    qint64 m_bytes = 0;
    qint64 m_consumed = 0;
    bool m_finishing = false;
};

#endif
