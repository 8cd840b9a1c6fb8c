// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTime>

// One row of the weekly lesson timetable.
struct Lesson {
    static constexpr int MinMinutes = 1;
    static constexpr int MaxMinutes = 120;
    static constexpr int MaxPauseMs = 10000;
    static constexpr int MaxRows = 20;
    static constexpr int PlayList = 0; // `slot` when the programme's play list plays, in turn

    bool enabled = true;
    // Bit 0 is Monday ... bit 6 Sunday.
    quint8 days = 0x7f;
    QTime start{8, 0};
    int minutes = 15;
    int slot = 1;
    int pauseMs = 1000;

    bool playsOn(int dayOfWeek) const { return (days >> (dayOfWeek - 1)) & 1; }
    bool operator==(const Lesson&) const = default;
};
