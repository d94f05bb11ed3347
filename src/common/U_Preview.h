#pragma once

#include "platform/ui/KeyPreview.h"
#include "platform/ui/report/Report.h"

#include <QDialog>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace fl::ui {
class ReportViewer;
}

// The report preview: pages through a report, zooms and prints it. Created by the calling
// screen, shown once by Execute, released by the caller.
class TF_Preview : public QDialog, public fl::ui::KeyPreviewWindow {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);

    // Attaches the report and shows the window modally; returns when it is closed.
    void Execute(const fl::report::Report &report);

    fl::ui::ReportViewer *ppViewer1;
    bool Executed = false;
    QToolButton *B_Sair;
    QToolButton *B_Imprime;
    QGroupBox *GroupBox1; // "Paginação"
    QToolButton *B_Primeira;
    QToolButton *B_Anterior;
    QToolButton *B_Proxima;
    QToolButton *B_Ultima;
    QLineEdit *NumEdit1;
    QGroupBox *GroupBox2; // "Zoom"
    QComboBox *AdrockComboBox1;
    QLabel *L_Status;
    QMenu *PopupMenu1;
    QAction *Imprime1;
    QAction *Irparapgina1;
    QAction *Zoom1;
    QAction *Sair1;

    // The zoom entries, in list order.
    static const QStringList &entradasZoom();

    bool previewKey(QWidget *target, QKeyEvent *event) override;

    // Printing goes through this (the print dialog of the platform); replaceable for tests.
    std::function<void(const fl::report::Report &)> imprime;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void NumEdit1Enter();
    void irParaPaginaDigitada();
    void AdrockComboBox1Change(int index);
    bool teclaPagina(QKeyEvent *event);
};
