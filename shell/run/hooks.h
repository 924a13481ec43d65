// The model hooks: the interface a model implements and the shell calls at fixed moments,
// each time with the session that drives it (its run timing, clocks, registries, console
// and plot sink). The shell never includes a model's headers; the program registers one
// model at start (RegisterModel) and the shell calls it through Model(). Tests register
// a fake the same way. Every hook does nothing unless the model overrides it.
#pragma once

namespace shell {

struct Session;

class ModelHooks {
  public:
    virtual ~ModelHooks() = default;
    // Initialize, once: declares buttons with Session::SetButton.
    virtual void SetUpButtons(Session&) {}
    // Initialize; again for default parameters.
    virtual void SetUpParameters(Session&) {}
    // Initialize; again for default slider limits.
    virtual void SetUpSlideLimits(Session&) {}
    // Initialize; again for the default timing.
    virtual void SetRunTiming(Session&) {}
    // Initialize per plot; again for one plot's defaults.
    virtual void SetPlotData(Session&, int /*plot*/) {}
    // After the plot windows exist; Demo Mode; Window menu item 1.
    virtual void ArrangeWindows(Session&) {}
    // main, once, after Initialize: builds the model.
    virtual void SetGlobals(Session&) {}
    // After the user toggled one of buttons 1 to 5.
    virtual void ButtonAction(Session&) {}
    // Once per run; may clear runGoing to cancel it.
    virtual void BeforeRun(Session&) {}
    // Before each trial.
    virtual void BeforePlot(Session&) {}
    // Once per time step, after the clocks advanced.
    virtual void RunOneStep(Session&) {}
    // After RunOneStep when the plot interval is due.
    virtual void OnPlotInterval(Session&) {}
    // After a Stop request (runGoing already false).
    virtual void OnStop(Session&) {}
    // After a Controls-window click was handled in a run.
    virtual void OnControl(Session&) {}
    // After each trial, stopped ones too; may clear runGoing.
    virtual void AfterPlot(Session&) {}
    // Once at the end of each run.
    virtual void AfterRun(Session&) {}
    // The seed the model's generator took (0: none yet).
    virtual long SeedUsed() const { return 0; }
};

// A model that hands every hook to another one; a wrapper overrides the hooks it adds to.
class ForwardingModel : public ModelHooks {
  public:
    explicit ForwardingModel(ModelHooks& inner) : inner_(&inner) {}
    ModelHooks& Inner() const { return *inner_; }
    void SetUpButtons(Session& s) override { inner_->SetUpButtons(s); }
    void SetUpParameters(Session& s) override { inner_->SetUpParameters(s); }
    void SetUpSlideLimits(Session& s) override { inner_->SetUpSlideLimits(s); }
    void SetRunTiming(Session& s) override { inner_->SetRunTiming(s); }
    void SetPlotData(Session& s, int plot) override { inner_->SetPlotData(s, plot); }
    void ArrangeWindows(Session& s) override { inner_->ArrangeWindows(s); }
    void SetGlobals(Session& s) override { inner_->SetGlobals(s); }
    void ButtonAction(Session& s) override { inner_->ButtonAction(s); }
    void BeforeRun(Session& s) override { inner_->BeforeRun(s); }
    void BeforePlot(Session& s) override { inner_->BeforePlot(s); }
    void RunOneStep(Session& s) override { inner_->RunOneStep(s); }
    void OnPlotInterval(Session& s) override { inner_->OnPlotInterval(s); }
    void OnStop(Session& s) override { inner_->OnStop(s); }
    void OnControl(Session& s) override { inner_->OnControl(s); }
    void AfterPlot(Session& s) override { inner_->AfterPlot(s); }
    void AfterRun(Session& s) override { inner_->AfterRun(s); }
    long SeedUsed() const override { return inner_->SeedUsed(); }

  private:
    ModelHooks* inner_;
};

// Makes model the application session's model (it must outlive its registration).
void RegisterModel(ModelHooks& model);

// The model of session s (one that does nothing when it has none), and the application
// session's.
ModelHooks& ModelOf(Session& s);
ModelHooks& Model();

}  // namespace shell
