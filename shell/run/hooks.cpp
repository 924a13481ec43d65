#include "shell/run/hooks.h"

#include "shell/run/session.h"

namespace shell {

void RegisterModel(ModelHooks& model) { AppSession().model = &model; }

ModelHooks& ModelOf(Session& s) {
    static ModelHooks none;  // does nothing; holds no state
    return s.model ? *s.model : none;
}

ModelHooks& Model() { return ModelOf(AppSession()); }

}  // namespace shell
