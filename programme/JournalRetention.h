// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

struct AppContext;
class JournalWriter;
class QCheckBox;
class QSpinBox;
class QWidget;

// "Forget entries older than": the stored choice, shown in its two controls,
// and the writer told to forget whenever it is made.
class JournalRetention : public QObject {
    Q_OBJECT
public:
    JournalRetention(AppContext& context, JournalWriter& writer, QCheckBox* on, QSpinBox* months,
                     QWidget* window);

private:
    void changed();

    AppContext& m_context;
    JournalWriter& m_writer;
    QCheckBox* m_on;
    QSpinBox* m_months;
    QWidget* m_window;
};
