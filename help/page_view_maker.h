// What the help view module offers the program: it makes the web engine's page view. The
// module holds Qt WebEngine, so the program loads it, and with it the engine, only when
// help is first opened (page_view_module.h).
#pragma once

#include <QString>
#include <QtPlugin>

namespace varnholt {

class PageView;

class PageViewMaker {
public:
    virtual ~PageViewMaker() = default;

    // A new page view whose Home is homeAddress and whose Search is searchAddress; the
    // browser window takes it as its child. Where the engine cannot start, the view says
    // why in its page area.
    virtual PageView* makePageView(const QString& homeAddress, const QString& searchAddress) = 0;
};

} // namespace varnholt

#define VARNHOLT_PAGE_VIEW_MAKER_IID "example.orsendi.varnholt.PageViewMaker/1.0"
Q_DECLARE_INTERFACE(varnholt::PageViewMaker, VARNHOLT_PAGE_VIEW_MAKER_IID)
