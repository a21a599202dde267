#pragma once
// The experimenter's guide (docs/guide.md with its pictures, built into the program) in a
// window of its own beside Fluxmere Lab: the guide is the window's help.

#include <QTextBrowser>

namespace lab {

class GuideWindow : public QTextBrowser {
    Q_OBJECT

  public:
    explicit GuideWindow(QWidget* parent = nullptr);
};

}  // namespace lab
