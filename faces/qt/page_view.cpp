// The advert box of the desktop window system.
#include "faces/qt/page_view.h"

#include <QScrollBar>
#include <QStringDecoder>

namespace veltra {
namespace {

// A page asking for more pictures than this shows the first ones only.
constexpr qsizetype kMostPictures = 64;

bool IsWebAddress(const QUrl& url) {
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https");
}

}  // namespace

PageView::PageView(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { emit LinkClicked(base.resolved(url)); });
}

void PageView::Open(const QUrl& url) {
    fetch.CancelAll();
    pictures.clear();
    picturesPending = 0;
    address = url;
    base = url;
    html.clear();
    clear();
    if (!IsWebAddress(url)) return;
    fetch.Get(url, [this](bool ok, const QByteArray& body, const QUrl& where) {
        if (!ok) return;  // the box stays empty
        base = where;
        QStringDecoder decoder(
            QStringConverter::encodingForHtml(body).value_or(QStringConverter::Utf8));
        html = decoder(body);
        ShowPage();
    });
}

QVariant PageView::loadResource(int type, const QUrl& name) {
    // Only pictures, and only from the web, through the page's own fetcher and its
    // limits. Nothing else is loaded: the base class would read file: addresses and
    // local paths (a device, a FIFO, a private file) and style sheets as well. A
    // refusal is an empty value, not a null one: for a null one the document goes on
    // to read a local file by itself.
    const QVariant refused = QVariant(QByteArray());
    if (type != QTextDocument::ImageResource) return refused;
    const QUrl url = base.resolved(name);
    if (!IsWebAddress(url)) return refused;
    const auto known = pictures.constFind(url);
    // A web address is never read as a local file: null (not cached) while on its way.
    if (known != pictures.constEnd()) return known->isNull() ? QVariant() : QVariant(*known);
    if (pictures.size() >= kMostPictures) return refused;
    // Fetched once; the page is laid out again when the last picture is in.
    pictures.insert(url, QImage());
    ++picturesPending;
    fetch.Get(url, [this, url](bool ok, const QByteArray& body, const QUrl&) {
        if (ok) pictures.insert(url, QImage::fromData(body));
        if (--picturesPending == 0) ShowPage();
    });
    return {};
}

void PageView::ShowPage() {
    const int scrolled = verticalScrollBar()->value();
    document()->setBaseUrl(base);
    setHtml(html);
    verticalScrollBar()->setValue(scrolled);
}

}  // namespace veltra
