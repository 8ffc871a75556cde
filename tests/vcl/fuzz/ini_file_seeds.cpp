// Seeds for the INI target: a launcher's file as a disc carries it, with comments, quotes, blanks and
// every kind of line end.
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string folder = argv[1];
    std::ofstream(folder + "/launcher.ini", std::ios::binary)
        << "[MAIN]\r\nNAME=NereoDesk\r\nKEY=NereoDesk\r\nINS=setup\r\nINSVER=5\r\n"
           "[ADDITION]\r\nTITLE= \"Nereo %s\" \r\nINSTITLE='Set-up'\r\nUNINSKEY=Nereo\r\n"
           "[OPTION]\r\n; comment\r\nUNINS=0\r\nINS=1\r\nEXIT=0x10\r\nCHKPROC=$1\r\nBANNER_NAME=\x83\x6e\r\n";
    std::ofstream(folder + "/mixed.ini", std::ios::binary)
        << " [ main ] \nname = a\rKEY\n[MAIN]\nNAME=second\n[OPTION]\nEXIT=-2147483648\nUNINS=99999999999\n";
    return 0;
}
