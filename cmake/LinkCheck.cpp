// The program each module's link check builds: nothing runs it; linking it resolves every
// symbol the module uses against only the modules it sits on.
int main() {
    return 0;
}
