#pragma once

#include "platform/linux/keyring/secret_service_call.h"

namespace plomvex::secret_service {

// The keyring's prompts of a call are seen through a service of its own type, whose
// prompting libsecret leaves to the class (the documented way to change prompting): it
// runs the prompt itself, tells the call when the user is asked and how they answered
// (the prompt's own Completed signal says whether it was dismissed), and hands the
// prompt no cancellable, so nothing the program cancels ever dismisses it. Running it
// here also answers libsecret when the prompt ends without an answer (dismissed, or the
// keyring gone), which libsecret's own prompting may leave unanswered for good.
GType watchedServiceType();
// `call` follows the prompts `service` (opened with `watchedServiceType`) runs.
void followPrompts(SecretService* service, Call& call);

} // namespace plomvex::secret_service
