// A page area that holds a message instead of pages.
#include "help/message_page_view.h"

#include <QVBoxLayout>

#include "help/page_view_message.h"

namespace varnholt {

MessagePageView::MessagePageView(const QString& problem, const QString& homeAddress,
                                 const QString& searchAddress, QWidget* parent)
    : PageView(parent), m_problem(problem), m_homeAddress(homeAddress),
      m_searchAddress(searchAddress)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_message = makePageViewMessage(this);
    m_message->setText(problem);
    layout->addWidget(m_message);
}

// Rebuilds the whole text from m_problem each time, so the addresses of earlier requests do not
// pile up. Nothing is loaded, so busy() stays false and no downloadComplete follows.
void MessagePageView::navigate(const QString& address)
{
    m_message->setText(pageViewMessageFor(m_problem, address));
}

QString MessagePageView::locationName() const
{
    return noPagesCaption();
}

// Goes through navigate, so the message then names the home address as the page asked for.
void MessagePageView::goHome()
{
    navigate(m_homeAddress);
}

void MessagePageView::goSearch()
{
    navigate(m_searchAddress);
}

QString MessagePageView::message() const
{
    return m_message->text();
}

} // namespace varnholt
