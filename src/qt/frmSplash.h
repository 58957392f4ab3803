#pragma once
// The picture window shown at start: the banner with the version on it. It closes after five seconds
// or at once on a key that types a character.
#include <QDialog>
#include <QTimer>

class QLabel;

namespace nimbrel {

class App;

class frmSplash : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5000;

    // Loads the window ("frmSplash.Form_Load"); exec() shows it.
    explicit frmSplash(App& app, QWidget* parent = nullptr);

    QLabel* bannerImage() const { return image_; }
    QLabel* lblVersion() const { return lblVersion_; }
    QTimer& tmrSplash() { return tmrSplash_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void CloseMe();

    App& app_;
    QLabel* image_ = nullptr;
    QLabel* lblVersion_ = nullptr;
    QTimer tmrSplash_;
};

}  // namespace nimbrel
