#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/motion_curve.hpp"

namespace velmora {

// What the guide player shows for its inputs (the step, its direction, Reduce Motion): the scene's
// identity, which scene, the caption, and how scenes enter and leave. Each output tells only of a
// real change, so a view may rebuild its scene on `sceneKeyChanged`. The caption follows
// `captionIndex`, which the view moves to `index` once the old caption has faded out.
class GuideState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QList<QString> captions READ captions WRITE setCaptions NOTIFY captionsChanged)
    // The spoken name of each step.
    Q_PROPERTY(QList<QString> stepLabels READ stepLabels WRITE setStepLabels NOTIFY stepLabelsChanged)
    // How many scenes the guide draws.
    Q_PROPERTY(int sceneCount READ sceneCount WRITE setSceneCount NOTIFY sceneCountChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(int captionIndex READ captionIndex WRITE setCaptionIndex NOTIFY captionIndexChanged)
    Q_PROPERTY(bool forward READ forward WRITE setForward NOTIFY forwardChanged)
    Q_PROPERTY(bool reduce READ reduce WRITE setReduce NOTIFY reduceChanged)

    Q_PROPERTY(QString sceneKey READ sceneKey NOTIFY sceneKeyChanged)
    // Which of the scenes draws the step; -1 for none.
    Q_PROPERTY(int sceneIndex READ sceneIndex NOTIFY sceneKeyChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY captionChanged)
    // The caption's accessible name: the step's label, ": ", the caption.
    Q_PROPERTY(QString captionName READ captionName NOTIFY captionChanged)
    // Where an entering scene starts and a leaving one ends, along x.
    Q_PROPERTY(double enterShift READ enterShift NOTIFY shiftChanged)
    Q_PROPERTY(double exitShift READ exitShift NOTIFY shiftChanged)
    // The animation of a step made by hand.
    Q_PROPERTY(velmora::MotionCurve stepCurve READ stepCurve NOTIFY reduceChanged)
    // The animation of an automatic advance.
    Q_PROPERTY(velmora::MotionCurve advanceCurve READ advanceCurve CONSTANT)

public:
    explicit GuideState(QObject* parent = nullptr);

    const QStringList& captions() const { return captions_; }
    void setCaptions(const QStringList& captions);
    const QStringList& stepLabels() const { return stepLabels_; }
    void setStepLabels(const QStringList& labels);
    int sceneCount() const { return sceneCount_; }
    void setSceneCount(int count);
    int index() const { return index_; }
    void setIndex(int index);
    int captionIndex() const { return captionIndex_; }
    void setCaptionIndex(int index);
    bool forward() const { return forward_; }
    void setForward(bool forward);
    bool reduce() const { return reduce_; }
    void setReduce(bool reduce);

    const QString& sceneKey() const { return sceneKey_; }
    int sceneIndex() const { return sceneIndex_; }
    const QString& caption() const { return caption_; }
    const QString& captionName() const { return captionName_; }
    double enterShift() const;
    double exitShift() const;
    MotionCurve stepCurve() const;
    MotionCurve advanceCurve() const;

signals:
    void captionsChanged();
    void stepLabelsChanged();
    void sceneCountChanged();
    void indexChanged();
    void captionIndexChanged();
    void forwardChanged();
    void reduceChanged();
    void sceneKeyChanged();
    void captionChanged();
    void shiftChanged();

private:
    void derive();

    QStringList captions_;
    QStringList stepLabels_;
    int sceneCount_ = 0;
    int index_ = 0;
    int captionIndex_ = 0;
    bool forward_ = true;
    bool reduce_ = false;
    QString sceneKey_;
    int sceneIndex_ = -1;
    QString caption_;
    QString captionName_;
};

} // namespace velmora
