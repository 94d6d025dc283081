// The entry of the help view module: the program finds this maker in the module and asks
// it for the web engine's page view.
#include <QObject>

#include "help/page_view_maker.h"
#include "help/view/web_engine_page_view.h"

namespace varnholt {

class WebEnginePageViewMaker : public QObject, public PageViewMaker {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VARNHOLT_PAGE_VIEW_MAKER_IID)
    Q_INTERFACES(varnholt::PageViewMaker)

public:
    PageView* makePageView(const QString& homeAddress, const QString& searchAddress) override
    {
        return new WebEnginePageView(homeAddress, searchAddress, webEngineStartProblem());
    }
};

} // namespace varnholt

#include "web_engine_page_view_maker.moc"
