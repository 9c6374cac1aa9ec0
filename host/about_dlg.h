// The About box: icon, the firmware's product line, a line about the
// program, Brellix's version, and the OK key's label ("确定" unless the
// firmware gave its own) on its button.
#ifndef BRELLIX_ABOUT_DLG_H
#define BRELLIX_ABOUT_DLG_H

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

#endif
