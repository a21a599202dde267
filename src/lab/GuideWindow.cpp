#include "lab/GuideWindow.h"

#include <QFontMetrics>
#include <QUrl>

namespace lab {

GuideWindow::GuideWindow(QWidget* parent) : QTextBrowser(parent) {
    setWindowFlag(Qt::Window);
    setWindowTitle(tr("Fluxmere Lab - the experimenter's guide"));
    setOpenExternalLinks(true);
    setSource(QUrl(QStringLiteral("qrc:/guide/guide.md")), QTextDocument::MarkdownResource);
    // Lines of the guide's own width, in the font's measure.
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 110, metrics.height() * 45);
}

}  // namespace lab
