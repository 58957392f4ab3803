#pragma once
// The picture window shown at start: the banner with the version on it. It closes after five seconds
// or at once on a key that types a character.
#include <QDialog>
#include <QTimer>

#include "startup/splash_presenter.h"

class QLabel;

namespace nimbrel {

class App;

class frmSplash : public QDialog, private SplashView {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = SplashPresenter::kIntervalMs;

    // Loads the window ("frmSplash.Form_Load"); exec() shows it.
    explicit frmSplash(App& app, QWidget* parent = nullptr);

    QLabel* bannerImage() const { return image_; }
    QLabel* lblVersion() const { return lblVersion_; }
    QTimer& tmrSplash() { return tmrSplash_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // SplashView
    bool loadPicture(const std::string& path) override;
    void showPicture() override;
    void fitToPicture() override;
    void setVersionText(const std::string& text) override;
    void startTimer() override;
    void stopTimer() override;
    void closeWindow() override;

    SplashPresenter presenter_;
    QLabel* image_ = nullptr;
    QLabel* lblVersion_ = nullptr;
    QTimer tmrSplash_;
};

}  // namespace nimbrel
