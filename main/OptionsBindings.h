#ifndef MAIN_OPTIONSBINDINGS_H
#define MAIN_OPTIONSBINDINGS_H

// The options in the shell: start-up's application of the current profile, the fog of war's averaging
// switches, the key page's capture of context 27 and the command defaults the order writers read.
void BindOptions();
void UnbindOptions();

#endif
