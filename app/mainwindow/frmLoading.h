#pragma once

#include <QWidget>

class QLabel;

// The splash window shown while the card's lists load.
class frmLoading : public QWidget {
    Q_OBJECT
public:
    explicit frmLoading(QWidget* parent = nullptr);

    QLabel* lblMain;
    QLabel* lblLoading;
    QLabel* lblSystem;
    QLabel* picture;

protected:
    void showEvent(QShowEvent* event) override;
};
