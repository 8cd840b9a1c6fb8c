// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalExport.h"

#include "AppContext.h"
#include "Dialogs.h"
#include "JournalCsv.h"

#include <QPixmap>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

#include <functional>

namespace {

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The offered name is "parlavo-journal-<first>-<last>.<extension>" in the documents folder, each
// day in ISO form.
QString suggested(const JournalExport::Span& span, const QString& extension)
{
    return documentsFolder() +
           QStringLiteral("/parlavo-journal-%1-%2.")
               .arg(span.first.toString(Qt::ISODate), span.second.toString(Qt::ISODate)) +
           extension;
}

// QSaveFile writes to a temporary file and replaces `path` only on commit; the && stops at the
// first failure, so a failed open or write never reaches commit and leaves any earlier file as it
// was.
bool writeWhole(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && write(file) && file.commit();
}

} // namespace

bool JournalExport::csv(Span span, const QList<Journal::Stretch>& stretches,
                        const QList<Journal::MissedLesson>& missed,
                        const QList<Journal::HeardAttempt>& heard)
{
    // An empty path means the owner cancelled; that returns false without a message.
    const QString path = m_context.dialogs.saveFile(QStringLiteral("Export the journal"),
                                                    QStringLiteral("CSV files (*.csv)"),
                                                    suggested(span, QStringLiteral("csv")));
    if (path.isEmpty())
        return false;
    // The whole CSV is built in memory first; a short write counts as a failure.
    const QByteArray csv = JournalCsv::document(stretches, missed, heard);
    if (!writeWhole(path, [&](QIODevice& d) { return d.write(csv) == csv.size(); })) {
        m_context.dialogs.message(m_window, QStringLiteral("Parlavo!"),
                                  QStringLiteral("The journal could not be written to ") + path,
                                  MessageStyle::Critical);
        return false;
    }
    return true;
}

bool JournalExport::picture(Span span, QWidget* chart)
{
    const QString path = m_context.dialogs.saveFile(QStringLiteral("Export the chart"),
                                                    QStringLiteral("PNG pictures (*.png)"),
                                                    suggested(span, QStringLiteral("png")));
    if (path.isEmpty())
        return false;
    // grab renders the chart at its size on screen, so the picture has that size.
    const QPixmap picture = chart->grab();
    // The pixmap is saved into the save file's device, so the same commit rule holds for the
    // picture.
    if (!writeWhole(path, [&](QIODevice& d) { return picture.save(&d, "PNG"); })) {
        m_context.dialogs.message(m_window, QStringLiteral("Parlavo!"),
                                  QStringLiteral("The chart could not be written to ") + path,
                                  MessageStyle::Critical);
        return false;
    }
    return true;
}
