#pragma once

#include <QIdentityProxyModel>
#include <QStringList>

// How the warehouse grids show their values: dates as "dd/mm/yyyy" (with the time when it is
// not midnight), and the weight columns named at construction with "##,###,##0.000".
class FormatoGrade : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit FormatoGrade(QObject *parent, QStringList camposPeso = {});
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QStringList m_camposPeso;
};
