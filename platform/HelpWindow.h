// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QUrl>

class HelpBrowser;
class QHelpEngine;
class QLineEdit;
class QTabWidget;

// The help window: contents, keyword index and full-text search on the left,
// the topic on the right, back and forward on the toolbar.
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    // `helpFile` is the compiled help (.qch). Its collection lives in the
    // user's cache folder, so an installed copy may be read-only.
    explicit HelpWindow(const QString& helpFile, QWidget* parent = nullptr);
    ~HelpWindow() override;

    QString helpFile() const { return m_helpFile; }
    bool isUsable() const { return !m_namespace.isEmpty(); }

    void showContents();
    // The index with an empty keyword box, ready for typing.
    void showIndex();
    // False when the help has no topic of that identifier.
    bool showTopic(const QString& identifier);
    void showSearch(const QString& words = {});

    QUrl currentTopic() const;
    QString currentTitle() const;
    // The titles of the last full-text search's hits.
    QStringList searchResultTitles() const;

signals:
    void searchFinished(int hits);
    // The user closes the window, which stood at `geometry`.
    void closing(const QRect& geometry);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void open(const QUrl& url);
    void openEngine();
    void buildWidgets();
    QUrl pageUrl(const QString& page) const;
    void showMissing();
    void runPendingSearch();

    QString m_helpFile;
    QString m_namespace;
    QHelpEngine* m_engine = nullptr;
    HelpBrowser* m_browser = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_indexFilter = nullptr;
    QString m_pendingSearch;
    bool m_indexing = false;
};
