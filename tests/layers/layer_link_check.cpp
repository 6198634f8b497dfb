// Linked with one layer's whole library and the layers below it: the build
// fails if that layer calls into a higher one.
int main()
{
    return 0;
}
