// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputRecorder.h"

#include <QAudioSource>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>

InputRecorder::~InputRecorder()
{
    stop();
}

void InputRecorder::clear()
{
    stop();
    m_samples.clear();
}

bool InputRecorder::start()
{
    clear();
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(input.preferredFormat().sampleRate());
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!input.isFormatSupported(format))
        format = input.preferredFormat();
    m_source = new QAudioSource(input, format);
    m_input = m_source->start();
    if (!m_input) {
        delete m_source;
        m_source = nullptr;
        return false;
    }
    m_running.start();
    m_rate = format.sampleRate();
    m_channels = std::max(1, format.channelCount());
    m_format = format.sampleFormat();
    m_pending.clear();
    QObject::connect(m_input, &QIODevice::readyRead, m_source, [this] { take(); });
    return true;
}

void InputRecorder::take()
{
    if (!m_input)
        return;
    m_pending += m_input->readAll();
    int bytes = 2;
    switch (m_format) {
    case QAudioFormat::UInt8:
        bytes = 1;
        break;
    case QAudioFormat::Int32:
    case QAudioFormat::Float:
        bytes = 4;
        break;
    default:
        break;
    }
    const int frameBytes = bytes * m_channels;
    const qsizetype frames = m_pending.size() / frameBytes;
    const char* data = m_pending.constData();
    m_samples.reserve(m_samples.size() + static_cast<std::size_t>(frames));
    for (qsizetype f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < m_channels; ++c) {
            const char* p = data + f * frameBytes + c * bytes;
            switch (m_format) {
            case QAudioFormat::UInt8:
                sum += (static_cast<unsigned char>(*p) - 128) / 128.0f;
                break;
            case QAudioFormat::Int32: {
                int32_t v;
                std::memcpy(&v, p, 4);
                sum += static_cast<float>(v) / 2147483648.0f;
                break;
            }
            case QAudioFormat::Float: {
                float v;
                std::memcpy(&v, p, 4);
                sum += v;
                break;
            }
            default: {
                int16_t v;
                std::memcpy(&v, p, 2);
                sum += static_cast<float>(v) / 32768.0f;
                break;
            }
            }
        }
        const float mono = std::clamp(sum / static_cast<float>(m_channels), -1.0f, 1.0f);
        m_samples.push_back(static_cast<int16_t>(std::lround(mono * 32767.0f)));
    }
    m_pending.remove(0, frames * frameBytes);
}

void InputRecorder::stop()
{
    if (!m_source)
        return;
    // The server hands the input over in blocks: the sound of the last few
    // milliseconds is still on its way. Wait for it (briefly), then keep
    // exactly the time the recording ran.
    const auto wanted = static_cast<std::size_t>(m_running.nsecsElapsed() * m_rate / 1'000'000'000);
    QElapsedTimer waited;
    waited.start();
    take();
    while (m_samples.size() < wanted && waited.elapsed() < 250) {
        QThread::msleep(5);
        take();
    }
    if (m_samples.size() > wanted)
        m_samples.resize(wanted);
    m_source->stop();
    delete m_source;
    m_source = nullptr;
    m_input = nullptr;
}
