#pragma once
namespace nimbrel {
class App;
namespace modACCPAC {
// "modACCPAC.ACCPAC_Login": signs on to the active company; never fails outward.
void ACCPAC_Login(App& app);
}  // namespace modACCPAC
}  // namespace nimbrel
