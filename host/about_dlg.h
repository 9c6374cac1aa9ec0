// The About box: icon, the firmware's product line, a line about the
// program, Brellix's version, and "确定".
#ifndef BRELLIX_ABOUT_DLG_H
#define BRELLIX_ABOUT_DLG_H

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

#endif
