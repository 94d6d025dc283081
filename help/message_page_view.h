// The page view of a browser window that can show no pages: its page area says why, and
// which page was asked for. The window gets it when the help view module cannot be loaded.
#pragma once

#include <QString>

#include "help/page_view.h"

class QLabel;

namespace varnholt {

class MessagePageView : public PageView {
    Q_OBJECT

public:
    MessagePageView(const QString& problem, const QString& homeAddress,
                    const QString& searchAddress, QWidget* parent = nullptr);

    void navigate(const QString& address) override;
    bool busy() const override { return false; }
    QString locationName() const override;
    void goBack() override {}
    void goForward() override {}
    void goHome() override;
    void goSearch() override;
    void refresh() override {}
    void stop() override {}

    // The text shown in the page area.
    QString message() const;

private:
    QString m_problem;
    QString m_homeAddress;
    QString m_searchAddress;
    QLabel* m_message = nullptr;
};

} // namespace varnholt
