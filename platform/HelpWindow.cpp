// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpWindow.h"

#include "HelpBrowser.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The shipped collection beside the .qch and its copy in the cache have this same file name.
const QString collectionName = QStringLiteral("Parlv.qhc");

// The collection and search index are written by the help engine, so they
// live in the user's cache: a copy of the shipped collection, made afresh
// when the shipped one is newer.
QString userCollection(const QFileInfo& helpFile)
{
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    QDir().mkpath(dir);
    const QString collection = dir + QLatin1Char('/') + collectionName;
    const QFileInfo shipped(helpFile.absolutePath() + QLatin1Char('/') + collectionName);
    const QFileInfo cached(collection);
    // The collection is copied only when the cache has none or an older one than shipped; with no
    // shipped collection the cache is left as it is.
    if (shipped.exists() && (!cached.exists() || cached.lastModified() < shipped.lastModified())) {
        // QFile::copy does not overwrite, so the old copy goes first.
        QFile::remove(collection);
        // A copy of a read-only installed file may stay read-only, and the engine writes into the
        // collection, so the owner gets write access.
        if (QFile::copy(shipped.absoluteFilePath(), collection))
            QFile::setPermissions(collection, QFile::permissions(collection) | QFile::WriteOwner |
                                                  QFile::WriteUser);
    }
    return collection;
}

} // namespace

HelpWindow::HelpWindow(const QString& helpFile, QWidget* parent)
    : QMainWindow(parent), m_helpFile(helpFile)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Parlavo Help"));
    // The format is named: guessing it would open the MIME database.
    setWindowIcon(QIcon(QPixmap(QStringLiteral(":/images/110"), "PNG")));
    // openEngine() must run first: buildWidgets() takes the engine's content, index and search
    // widgets and gives the engine to the browser.
    openEngine();
    buildWidgets();
    resize(860, 620);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::openEngine()
{
    const QFileInfo qch(m_helpFile);
    // An unreadable or invalid .qch leaves m_namespace empty, which makes isUsable() false for the
    // window's whole life.
    if (qch.isFile())
        m_namespace = QHelpEngineCore::namespaceName(qch.absoluteFilePath());
    const QString collection = userCollection(qch);

    if (!m_namespace.isEmpty()) {
        // A collection copied from elsewhere names the help file by a path
        // that no longer holds it: register the one we were given.
        QHelpEngineCore registration(collection);
        // An unregistered namespace gives an empty file name, which also differs from qch, so the
        // given file is registered in that case too.
        if (registration.setupData() &&
            QFileInfo(registration.documentationFileName(m_namespace)) != qch) {
            registration.unregisterDocumentation(m_namespace);
            registration.registerDocumentation(qch.absoluteFilePath());
        }
    }

    // The window owns this engine; the registration engine above is already gone when this one
    // sets up from the same collection.
    m_engine = new QHelpEngine(collection, this);
    QHelpSearchEngine* search = m_engine->searchEngine();
    // These are connected before setupData() below, so indexing that begins during setup already
    // sets m_indexing.
    connect(search, &QHelpSearchEngine::indexingStarted, this, [this] { m_indexing = true; });
    connect(search, &QHelpSearchEngine::indexingFinished, this, [this] {
        m_indexing = false;
        // A search asked for during indexing runs now, on the full index.
        runPendingSearch();
    });
    // The hit count passes on through the window's own signal.
    connect(search, &QHelpSearchEngine::searchingFinished, this, &HelpWindow::searchFinished);
    m_engine->setupData();
}

void HelpWindow::buildWidgets()
{
    m_browser = new HelpBrowser(*m_engine, this);
    m_browser->setObjectName(QStringLiteral("topic"));

    QHelpContentWidget* contents = m_engine->contentWidget();
    contents->setObjectName(QStringLiteral("contents"));
    // Few topics: show them all, with the one on screen marked.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, contents,
            [this, contents] {
                contents->expandAll();
                // The model may arrive after a page is already shown, for example by showTopic();
                // a page not in the contents gives an invalid index and nothing is marked.
                const QModelIndex item = contents->indexOf(m_browser->source());
                if (item.isValid())
                    contents->setCurrentIndex(item);
            });
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::open);

    // The page is made without a parent; addTab() below puts it under the tab widget.
    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    m_indexFilter = new QLineEdit;
    m_indexFilter->setObjectName(QStringLiteral("indexFilter"));
    m_indexFilter->setPlaceholderText(QStringLiteral("Type a keyword"));
    QHelpIndexWidget* index = m_engine->indexWidget();
    index->setObjectName(QStringLiteral("index"));
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(index);
    // Each keystroke narrows the keyword list to the typed text.
    connect(m_indexFilter, &QLineEdit::textChanged, index,
            [index](const QString& text) { index->filterIndices(text); });
    // Return opens the selected keyword's topic, by way of documentActivated or
    // documentsActivated.
    connect(m_indexFilter, &QLineEdit::returnPressed, index,
            &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { open(link.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& links, const QString&) {
                // A keyword naming several topics opens the first; an empty list opens nothing.
                if (!links.isEmpty())
                    open(links.first().url);
            });

    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    QHelpSearchEngine* search = m_engine->searchEngine();
    QHelpSearchQueryWidget* query = search->queryWidget();
    query->setObjectName(QStringLiteral("searchQuery"));
    QHelpSearchResultWidget* results = search->resultWidget();
    results->setObjectName(QStringLiteral("searchResults"));
    searchLayout->addWidget(query);
    searchLayout->addWidget(results, 1);
    // Searches typed here go through showSearch() too, so they wait for indexing like any other.
    connect(query, &QHelpSearchQueryWidget::search, this,
            [this, query] { showSearch(query->searchInput()); });
    connect(results, &QHelpSearchResultWidget::requestShowLink, this, &HelpWindow::open);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("navigation"));
    // Tab order matters: showContents(), showIndex() and showSearch() select tabs 0, 1 and 2.
    m_tabs->addTab(contents, QStringLiteral("&Contents"));
    m_tabs->addTab(indexPage, QStringLiteral("&Index"));
    m_tabs->addTab(searchPage, QStringLiteral("&Search"));

    auto* splitter = new QSplitter;
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 600});
    setCentralWidget(splitter);

    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack),
                                   QStringLiteral("&Back"), m_browser, &QTextBrowser::backward);
    back->setObjectName(QStringLiteral("back"));
    back->setShortcut(QKeySequence::Back);
    // Back stays disabled until the browser reports a history, through the backwardAvailable
    // connection below; forward works the same way.
    back->setEnabled(false);
    QAction* forward =
        bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("&Forward"),
                       m_browser, &QTextBrowser::forward);
    forward->setObjectName(QStringLiteral("forward"));
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    QAction* home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon),
                                   QStringLiteral("&Contents"), this, &HelpWindow::showContents);
    home->setObjectName(QStringLiteral("home"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    // Each new page renames the window and marks the page in the contents: a page titled Recording
    // gives "Recording - Parlavo Help", and an untitled one plain "Parlavo Help".
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this, contents](const QUrl& url) {
        const QString topic = m_browser->documentTitle();
        setWindowTitle(topic.isEmpty() ? QStringLiteral("Parlavo Help")
                                       : topic + QStringLiteral(" - Parlavo Help"));
        const QModelIndex item = contents->indexOf(url);
        if (item.isValid())
            contents->setCurrentIndex(item);
    });

    // Without a namespace the browser shows why, rather than a blank page.
    if (!isUsable())
        showMissing();
}

void HelpWindow::open(const QUrl& url)
{
    m_browser->setSource(url);
}

QUrl HelpWindow::pageUrl(const QString& page) const
{
    return QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(m_namespace, page));
}

void HelpWindow::showMissing()
{
    // The path is escaped so that characters such as < or & in it show as written.
    m_browser->setHtml(QStringLiteral("<h2>Help is not available</h2>"
                                      "<p>The help file <tt>%1</tt> could not be opened.</p>")
                           .arg(m_helpFile.toHtmlEscaped()));
}

void HelpWindow::showContents()
{
    m_tabs->setCurrentIndex(0);
    // The Contents tab comes first, then the start page, or the notice when the help file could
    // not be read.
    if (isUsable())
        open(pageUrl(QStringLiteral("index.html")));
    else
        showMissing();
}

void HelpWindow::showIndex()
{
    m_tabs->setCurrentIndex(1);
    // Clearing a non-empty box emits textChanged, which filters the index by the empty text.
    m_indexFilter->clear();
    m_indexFilter->setFocus();
}

bool HelpWindow::showTopic(const QString& identifier)
{
    // A collection left from an earlier run may still know the topics of a
    // help file that is gone.
    if (!isUsable())
        return false;
    // These are the topics registered under that identifier in the help file; only the first is
    // shown.
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(identifier);
    if (links.isEmpty())
        return false;
    open(links.first().url);
    return true;
}

void HelpWindow::showSearch(const QString& words)
{
    m_tabs->setCurrentIndex(2);
    // Blank words, which are the default, only bring the Search tab forward.
    if (words.trimmed().isEmpty())
        return;
    // The query box shows the words whether the search runs now or after indexing.
    m_engine->searchEngine()->queryWidget()->setSearchInput(words);
    // A search made while the index is being built would miss pages.
    m_pendingSearch = words;
    // Only the latest words are kept, so a second call during indexing replaces the first.
    if (!m_indexing)
        runPendingSearch();
}

void HelpWindow::runPendingSearch()
{
    if (m_pendingSearch.isEmpty())
        return;
    m_engine->searchEngine()->search(m_pendingSearch);
    m_pendingSearch.clear();
}

QUrl HelpWindow::currentTopic() const
{
    return m_browser->source();
}

QString HelpWindow::currentTitle() const
{
    return m_browser->documentTitle();
}

QStringList HelpWindow::searchResultTitles() const
{
    QStringList titles;
    QHelpSearchEngine* search = m_engine->searchEngine();
    // This takes every hit from the first up to searchResultCount(), one title each, in the
    // engine's order.
    for (const QHelpSearchResult& result : search->searchResults(0, search->searchResultCount()))
        titles.append(result.title());
    return titles;
}

void HelpWindow::closeEvent(QCloseEvent* event)
{
    // The signal is emitted before the base handler runs, so it carries geometry() as the window
    // stood.
    emit closing(geometry());
    QMainWindow::closeEvent(event);
}
