#pragma once

#include <QTimer>
#include <QWidget>

namespace plomvex {

// The pet's small face: a warm rounded square with two eyes and a mouth. While
// attentive (and motion is not reduced) it looks around, turning a little every 0.58 s.
class CompanionFace : public QWidget {
public:
    static constexpr int kLookIntervalMs = 580;

    explicit CompanionFace(int size, QWidget* parent = nullptr);

    void setAttentive(bool attentive, bool reduceMotion = false);
    bool looking() const { return looking_; }
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
    bool looking_ = false;
    QTimer lookTimer_;
};

} // namespace plomvex
