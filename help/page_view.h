// The page view of the help browser, as the browser window uses it: a few operations and
// one signal. The browser only ever talks to this class, so tests can give it a fake.
#pragma once

#include <QString>
#include <QWidget>

namespace varnholt {

class PageView : public QWidget {
    Q_OBJECT

public:
    explicit PageView(QWidget* parent = nullptr) : QWidget(parent) {}
    ~PageView() override = default;

    // Starts loading a local file path or a web address and returns at once.
    virtual void navigate(const QString& address) = 0;
    // True while a page is still loading.
    virtual bool busy() const = 0;
    // A short name of the current page, shown as the window caption.
    virtual QString locationName() const = 0;

    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void goHome() = 0;
    virtual void goSearch() = 0;
    virtual void refresh() = 0;
    virtual void stop() = 0;

signals:
    // A download has finished (a page loaded, or its loading failed, was stopped or never
    // started): busy() is false again, unless a new one has begun.
    void downloadComplete();
};

} // namespace varnholt
